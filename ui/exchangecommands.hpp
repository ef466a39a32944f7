#pragma once
// The export and import commands of the data-file menu (ui/exchangecommands.cpp).
#include "session/session.hpp"
#include "ui/commandgroup.hpp"

namespace ridgemap::ui {

class ExchangeCommands final : public CommandGroup {
    Q_OBJECT
  public:
    using CommandGroup::CommandGroup;

    // Points out to GPX or CSV and in from them.
    void exportPoints();
    void importPoints();

  signals:
    // After import ran, whatever it did to the data file.
    void pointsAppended();

  private:
    // The export and import dialogs start where they were last left.
    session::ExchangeFormat exchangeFormat_ = session::ExchangeFormat::Gpx;
    data::Datum exchangeDatum_ = data::Datum::Jgd2000;
};

}  // namespace ridgemap::ui

// Nothing but a start and an exit, linked with what the command line links: the time the
// dynamic loader needs for those libraries, which no command line can start in less.
int main() {
    return 0;
}

#!/usr/bin/env bash
# Opens the window. The program itself says in one line when there is no display to use.
exec "$1"

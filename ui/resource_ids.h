#pragma once
// Resource ids shared by the resource script and the code.
#define IDI_MAIN 1
#define IDB_STOPWATCH 101
#define IDB_REFRESH 102
#define IDB_HELP 103
// The same pictures drawn at double size, for scales from 150 %.
#define IDB_STOPWATCH_2X 111
#define IDB_REFRESH_2X 112
#define IDB_HELP_2X 113

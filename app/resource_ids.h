#pragma once
// Resource ids shared by the resource script and the code.
#define IDI_MAIN 1
#define IDB_STOPWATCH 101
#define IDB_REFRESH 102
#define IDB_HELP 103

#include <windows.h>
int WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return 0; }

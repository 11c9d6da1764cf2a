// Placeholder until the host's main() lands.
#include <windows.h>
int WinMain(HINSTANCE, HINSTANCE, LPWSTR, int);
int main() { return WinMain(nullptr, nullptr, nullptr, 0); }

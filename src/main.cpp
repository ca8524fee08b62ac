// Start-up of the game. For now it only shows the version.
#include <cstdio>

int main() {
  std::printf("v%s\n", EWT_VERSION);
  return 0;
}

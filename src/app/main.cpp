#include <cstdio>

int main() {
  std::fputs("Error: marvane is not yet available in this build\n", stderr);
  return 1;
}

#include <cstdio>

int main() {
  std::fputs("scrtool: not built yet\n", stderr);
  return 2;
}

// The memory baseline: a minimal C++ program that prints one line with iostream.
#include <iostream>

int main() {
  std::cout << "hello, world" << std::endl;
}

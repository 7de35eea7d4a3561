/* The start-up baseline: a C program that prints one line and exits. */
#include <stdio.h>

int main(void) {
  puts("hello, world");
  return 0;
}

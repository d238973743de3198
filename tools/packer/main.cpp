/*
 * Passes the arguments, without the program name, to packer::Run and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "packer_lib/packer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return packer::Run(args, std::cout, std::cerr);
}

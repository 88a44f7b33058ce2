// SPDX-License-Identifier: Apache-2.0
// busdrive-load-sim [--players N] [--seed S]
// Prints the origin's requests per second for N players over a day (load_simulation.h).
#include "load_simulation.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  long long players = 1000000;
  unsigned long long seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--players" && i + 1 < argc) players = std::atoll(argv[++i]);
    else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else {
      std::cerr << "usage: busdrive-load-sim [--players N] [--seed S]\n";
      return 2;
    }
  }
  if (players <= 0 || players > 20000000) {
    std::cerr << "busdrive-load-sim: players from 1 to 20000000\n";
    return 2;
  }
  std::cout << busdrive_services::formatTable(busdrive_services::simulateDay(players, seed), players);
  return 0;
}

// Writes a simulated response file for chaincal to standard output:
//   chaincal_responses EXAMINEES ITEMS SEED
#include <cstdio>
#include <cstdlib>

#include "sampler/tests/simulated_responses.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: chaincal_responses EXAMINEES ITEMS SEED\n");
    return 2;
  }
  auto t = irt::testing::SimulateResponses(std::atoi(argv[1]), std::atoi(argv[2]),
                                           std::strtoull(argv[3], nullptr, 10));
  std::fwrite(t.responses.data(), 1, t.responses.size(), stdout);
  return 0;
}

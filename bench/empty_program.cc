// empty_program: a C++ program that only returns, built and linked as the
// converter is, so that the benchmark can hold the converter's start-up
// against the least a program of this kind costs.
#include <exception>

// Asking for the terminate handler keeps the C++ library linked.
int main() { return std::get_terminate() == nullptr ? 1 : 0; }

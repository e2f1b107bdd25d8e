// A C++ program that does next to nothing but keeps what every C++ program
// here carries: a string on the heap and an exception thrown and caught,
// so the C++ library, its start-up and the unwinder are linked in. Linked
// as the door is, statically as a position-independent executable.

#include <stdexcept>
#include <string>

int main(int argc, char**) {
  try {
    const std::string text(static_cast<std::size_t>(argc) * 40, 'x');
    if (argc > 1) throw std::runtime_error(text);
  } catch (const std::runtime_error&) {
    return 1;
  }
  return 0;
}

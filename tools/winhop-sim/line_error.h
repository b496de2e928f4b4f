#pragma once

#include <stdexcept>

namespace winhop::scenario {

// A scenario line that cannot be understood or carried out; what() is the
// plain reason printed after "FILE:LINE: ".
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace winhop::scenario

// The two ways a number is written: free format and through a picture.
#pragma once

#include <string>
#include <string_view>

#include "console/number.h"

namespace irt {

// Sign position (blank or "-"), up to seven significant digits in fixed or
// exponential form, and one trailing blank: 0.5 gives " .5 ".
std::string FreeFormatNumber(Single v);

// The field of a value through a picture of k "#", ".", m "#": right-aligned
// in k + 1 + m characters, or "%" and a wider form when it does not fit.
std::string PictureFormat(Single v, std::string_view picture);

}  // namespace irt

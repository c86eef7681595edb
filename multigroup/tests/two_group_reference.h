#pragma once

#include <string>

// The transcript of a redirected run of the two-group calibration on the
// built-in data of grpfive (items 5) or grpfour (items 4), answered "Y" when
// traced and "N" otherwise, each line ended with LF.
std::string TwoGroupReference(int items, bool traced);

// What a test reads back from chaincal's result files.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "console/tests/transcript.h"

namespace irt::testing {

// Each result file in `folder` holds whole recordings of `examinees` and
// `items` (of iterations below 10000), each line ended by CR LF, and all
// four the same number of them: that number. A failure names the file.
inline std::size_t WholeRecordings(const WorkFolder& folder, std::size_t examinees,
                                   std::size_t items) {
  struct File {
    const char* name;
    std::size_t lines_per_recording, width;
  };
  const File files[] = {{"ITEM.OUT", items, 40},
                        {"THET.OUT", examinees, 30},
                        {"AVECT.COL", items, 10},
                        {"GVECT.COL", items, 10}};
  std::size_t recordings = 0;
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    std::string text = folder.Contents(f.name);
    EXPECT_TRUE(text.empty() || text.ends_with("\r\n"));
    auto lines = Lines(text);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // an examinee number from 10000 on is written as "%" and its digits
      std::size_t number = k % f.lines_per_recording + 1;
      std::size_t width = f.width + (f.width == 30 && number >= 10000 ? 2 : 0);
      if (lines[k].size() != width) {
        ADD_FAILURE() << "a torn line: \"" << lines[k] << "\"";
        break;
      }
    }
    EXPECT_EQ(lines.size() % f.lines_per_recording, 0u);
    std::size_t here = lines.size() / f.lines_per_recording;
    if (f.name == files[0].name) {
      recordings = here;
    } else {
      EXPECT_EQ(here, recordings);
    }
  }
  return recordings;
}

}  // namespace irt::testing

// A Fountain script for the benchmarks, made the same every run: a title
// page, acts as sections, scenes with ordinary headings, action, speeches of
// a cast of eight with parentheticals and emphasis, now and then two
// speeches at once and a song.
#pragma once

#include <string>

namespace bench {

// `scenes` scenes of `speeches` speeches each, an act of twenty scenes at a time.
std::string MakeScript(int scenes, int speeches);

}  // namespace bench

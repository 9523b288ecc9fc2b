// Checking a play file for everything that would keep the reader from
// opening it, offering its topics or showing them, for an index that cannot
// be addressed with 16-bit offsets, for codes inside the words of a
// cross-reference, and for what the reader would quietly never show (a
// record of the play's facts it ignores among it). Reads
// the bytes through format::PlayFileView only, and loads a topic through its
// reader (format/play_reader.h), by the reader's own rule. Texts are laid
// out by the format's layout, in the viewer the reader opens; the
// cross-references whose targets are checked are those it lets the reader
// select: the first 60 on the 49 pages it shows. Names are measured against
// the cells of the reader's topic list, text lines against the viewer's text
// columns, and the file name against the catalogue (format/play_catalogue.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "tools/scr_file/check_finding.h"

namespace scrtool {

struct CheckReport {
  // What opening the file gives for its header, with the reason: Ok,
  // format::kShortHeader or format::kNotAPlayFile (format/read_status.h).
  platform::Status openStatus;
  std::vector<CheckFinding> findings;  // in file order: header, tables, topics, list, references

  std::size_t ErrorCount() const;
  bool Passed() const { return ErrorCount() == 0; }  // warnings do not fail a file
  bool Has(CheckIssue issue) const;
};

// `fileName` (a path or a bare name) is the name the file is, or will be,
// read under: the main menu lists only the catalogue's names, and for those
// "Next Act/Scene" steps through the catalogue's scenes. An empty name skips
// what depends on it, for callers that have the bytes only.
CheckReport CheckPlayFile(std::span<const std::uint8_t> file, std::string_view fileName = {});

}  // namespace scrtool

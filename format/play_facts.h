// The play's own facts, recorded beside its topics: its title, and room for
// more. The record lies right after the tables (at TablesEnd), where the
// topic blocks would otherwise begin, and the header's flags byte says it is
// there (kFlagPlayFacts). A reader that knows no flags reads the topics at
// their index offsets as ever, so a file with the record shows it nothing
// different.
//
//   facts = "FACT" size:u32 { fact }     ; size: the bytes of the facts
//   fact  = key:u8 length:u16 length*u8  ; keys in play_file_format.h
//
// A fact of a key not known here is skipped, so that later facts need no
// new kind of file.
#pragma once

#include <cstdint>
#include <string>

#include "format/block_source.h"
#include "format/play_file_header.h"

namespace format {

struct PlayFacts {
  std::string title;  // code page 437 bytes; empty: the file records none
};

// What reading the record gives. A record that is not well formed is
// ignored whole: `facts` stays empty and `fault` says why.
struct FactsReading {
  bool recorded = false;  // the header's flag says the record is there
  PlayFacts facts;
  std::string fault;       // empty for a well-formed record, or none
  std::uint64_t size = 0;  // of a well-formed record, its "FACT" and size included
};

// Reads the record of the play whose header is `header` from `source`:
// not recorded without the flag; else a fault for bytes after the tables
// that are not "FACT", a record or a fact that passes the file's end or a
// fact that passes the record's, an empty title or a second one.
FactsReading ReadPlayFacts(const BlockSource& source, const PlayFileHeader& header);

}  // namespace format

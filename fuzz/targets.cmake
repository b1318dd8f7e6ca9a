# The fuzz target entry functions as a library, shared by the libFuzzer executables (fuzz/) and
# the test suite's replay of the corpora (tests/fuzz/), which needs no libFuzzer. Included once,
# by the top-level CMakeLists.txt.
add_library(lexaport_fuzz_targets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BuiltFileChecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CreateDictionaryTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilePathTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfFuzzDictionary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfReaderTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoPartReadTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteIntermediateFileTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriterFileTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriterScriptTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsbPacketsTarget.cpp
)
target_include_directories(lexaport_fuzz_targets PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(lexaport_fuzz_targets PUBLIC lexaport_app lexaport_writer)
lexaport_target_warnings(lexaport_fuzz_targets)

# Target name -> entry function, for the executables.
set(LEXAPORT_FUZZ_TARGETS
  "rtf_reader:FuzzRtfReader"
  "two_part_read:FuzzTwoPartRead"
  "write_intermediate:FuzzWriteIntermediateFile"
  "create_dictionary:FuzzCreateDictionary"
  "writer_file:FuzzWriterFile"
  "file_path:FuzzFilePath"
  "writer_script:FuzzWriterScript"
  "usb_packets:FuzzUsbPackets"
)

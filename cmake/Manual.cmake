# One text per program, docs/man/<program>.txt, is both its --help text and
# its manual page (every program of the suite: adding one is a text and the
# two calls below):
#   ionoplan_help_header(TARGET PROGRAM) makes the text a C++ constant
#     <PROGRAM>_HELP_TEXT in the generated header <program>/<program>_help.h,
#     which the program prints for -h/--help;
#   ionoplan_manual_page(PROGRAM) writes <program>.1 (section headings in
#     capitals at the left margin become .SH, the rest is kept as laid out)
#     and installs it under share/man/man1.
# The docs test checks every text: the sections every page has, and the
# OPTIONS section against what the program's --list-options prints.
set(IONOPLAN_MAN_SOURCE_DIR "${PROJECT_SOURCE_DIR}/docs/man")
set(IONOPLAN_MAN_BUILD_DIR "${PROJECT_BINARY_DIR}/man")

function(ionoplan_help_header target program)
  set(source "${IONOPLAN_MAN_SOURCE_DIR}/${program}.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(READ "${source}" text)
  string(TOUPPER "${program}" upper)
  set(header "${IONOPLAN_GENERATED_DIR}/${program}/${program}_help.h")
  file(CONFIGURE OUTPUT "${header}" CONTENT
       "// Generated from docs/man/${program}.txt: edit that file.\n#pragma once\ninline constexpr const char* ${upper}_HELP_TEXT = R\"HELP(${text})HELP\";\n")
  target_include_directories(${target} PRIVATE "${IONOPLAN_GENERATED_DIR}")
endfunction()

function(ionoplan_manual_page program)
  set(source "${IONOPLAN_MAN_SOURCE_DIR}/${program}.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(STRINGS "${source}" lines)
  string(TOUPPER "${program}" upper)
  set(roff ".TH ${upper} 1 \"\" \"ionoplan ${PROJECT_VERSION}\" \"ionoplan\"\n")
  set(in_block FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[A-Z][A-Z ]*$")
      if(in_block)
        string(APPEND roff ".fi\n")
      endif()
      string(APPEND roff ".SH ${line}\n.nf\n")
      set(in_block TRUE)
    else()
      # The four-blank indent of the text is the section's own indent in roff.
      # (REGEX REPLACE would take every run of four blanks at the start.)
      string(SUBSTRING "${line}" 0 4 indent)
      if(indent STREQUAL "    ")
        string(SUBSTRING "${line}" 4 -1 line)
      endif()
      string(REPLACE "\\" "\\e" line "${line}")
      string(REPLACE "-" "\\-" line "${line}")
      if(line MATCHES "^[.']")
        set(line "\\&${line}")
      endif()
      string(APPEND roff "${line}\n")
    endif()
  endforeach()
  if(in_block)
    string(APPEND roff ".fi\n")
  endif()
  file(WRITE "${IONOPLAN_MAN_BUILD_DIR}/${program}.1" "${roff}")
  install(FILES "${IONOPLAN_MAN_BUILD_DIR}/${program}.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endfunction()

# The code that reads every field of identity_text_fields.txt, written for each language of the
# benchmarks into the build folder at configure time (again when the list changes):
#   JURN_BENCH_TEXT_FIELDS_INCLUDE  folder of IdentityTextFields.h (C++: jurn_bench::IDENTITY_TEXT_FIELDS)
#   JURN_BENCH_TEXT_FIELDS_JAVA     IdentityTextFields.java (zq.hoxan.eid.bench.IdentityTextFields.read)
#   JURN_BENCH_TEXT_FIELDS_CSHARP   IdentityTextFields.cs (IdentityTextFields.Read)
function(jurn_bench_write_text_fields)
  set(list_file "${CMAKE_CURRENT_LIST_DIR}/identity_text_fields.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  file(STRINGS "${list_file}" lines)
  set(getters "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^get[A-Za-z0-9]+$")
      message(FATAL_ERROR "${list_file}: not a getter's name: ${line}")
    endif()
    list(APPEND getters "${line}")
  endforeach()

  set(cxx_fields "")
  set(call_fields "")
  foreach(getter IN LISTS getters)
    string(APPEND cxx_fields "    &Velna::QUARN_EId::${getter},\n")
    string(APPEND call_fields "            id.${getter}(),\n")
  endforeach()
  set(origin "Written by CMake from bench/identity_text_fields.txt: the identity's text fields that the benchmarks read.")

  set(generated "${CMAKE_BINARY_DIR}/bench-generated")
  set(JURN_BENCH_TEXT_FIELDS_INCLUDE "${generated}/include")
  file(CONFIGURE OUTPUT "${JURN_BENCH_TEXT_FIELDS_INCLUDE}/IdentityTextFields.h" @ONLY CONTENT [=[
// @origin@
#ifndef JURN_BENCH_IDENTITYTEXTFIELDS_H
#define JURN_BENCH_IDENTITYTEXTFIELDS_H

#include "eidlib.h"

namespace jurn_bench {

using IdentityTextField = const char* (Velna::QUARN_EId::*)();
const IdentityTextField IDENTITY_TEXT_FIELDS[] = {
@cxx_fields@};

}  // namespace jurn_bench

#endif
]=])

  set(JURN_BENCH_TEXT_FIELDS_JAVA "${generated}/java/zq/hoxan/eid/bench/IdentityTextFields.java")
  file(CONFIGURE OUTPUT "${JURN_BENCH_TEXT_FIELDS_JAVA}" @ONLY CONTENT [=[
// @origin@
package zq.hoxan.eid.bench;

import zq.hoxan.eid.JURN_EId;

final class IdentityTextFields {
    private IdentityTextFields() {}

    static String[] read(JURN_EId id) {
        return new String[] {
@call_fields@        };
    }
}
]=])

  set(JURN_BENCH_TEXT_FIELDS_CSHARP "${generated}/IdentityTextFields.cs")
  file(CONFIGURE OUTPUT "${JURN_BENCH_TEXT_FIELDS_CSHARP}" @ONLY CONTENT [=[
// @origin@
using zq.hoxan.eid;

static class IdentityTextFields {
    public static string[] Read(JURN_EId id) {
        return new string[] {
@call_fields@        };
    }
}
]=])
  set(JURN_BENCH_TEXT_FIELDS_INCLUDE "${JURN_BENCH_TEXT_FIELDS_INCLUDE}" PARENT_SCOPE)
  set(JURN_BENCH_TEXT_FIELDS_JAVA "${JURN_BENCH_TEXT_FIELDS_JAVA}" PARENT_SCOPE)
  set(JURN_BENCH_TEXT_FIELDS_CSHARP "${JURN_BENCH_TEXT_FIELDS_CSHARP}" PARENT_SCOPE)
endfunction()
jurn_bench_write_text_fields()

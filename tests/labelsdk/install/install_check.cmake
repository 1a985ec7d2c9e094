# Installs the library into a scratch prefix, checks its exports, and builds and runs a C99
# application against it twice: with pkg-config and with find_package.
# Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, HEADER, C_COMPILER, C_FLAGS, LINK_FLAGS.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR}/vexaio --prefix ${prefix})
run(${CMAKE_COMMAND} --install ${BUILD_DIR}/labelsdk --prefix ${prefix})
file(GLOB_RECURSE library ${prefix}/*/libLarkwire.so)
if(NOT library OR NOT EXISTS ${prefix}/include/larkwire.h)
  message(FATAL_ERROR "library or header not installed")
endif()

# Exactly the functions of the header, and a SONAME.
run(nm -D --defined-only --format=posix ${library})
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_]* [A-Z]" lines "${run_output}")
set(exported)
foreach(line ${lines})
  string(REGEX REPLACE "^\n?([A-Za-z0-9_]+) .*" "\\1" name "${line}")
  list(APPEND exported ${name})
endforeach()
file(STRINGS ${HEADER} declarations REGEX "QEL_CALL (CPCL|Qel)[A-Za-z0-9_]*\\(")
set(declared)
foreach(line ${declarations})
  string(REGEX REPLACE ".*QEL_CALL ([A-Za-z0-9_]+)\\(.*" "\\1" name "${line}")
  list(APPEND declared ${name})
endforeach()
list(SORT exported)
list(SORT declared)
list(LENGTH declared count)
if(NOT count EQUAL 40 OR NOT exported STREQUAL declared)
  message(FATAL_ERROR "exports differ from the header:\n${exported}\n${declared}")
endif()
run(readelf -d ${library})
if(NOT run_output MATCHES "SONAME[^\n]*libLarkwire\\.so\\.1")
  message(FATAL_ERROR "no SONAME libLarkwire.so.1")
endif()

get_filename_component(libdir ${library} DIRECTORY)
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")

# pkg-config
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run(pkg-config --cflags --libs larkwire)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
run(${C_COMPILER} -std=c99 -pedantic -Wall -Wextra -Werror ${c_flags}
    ${SOURCE_DIR}/consumer/consumer.c -o ${WORK_DIR}/consumer-pc ${pc_flags} ${link_flags}
    -Wl,-rpath,${libdir})
run(${WORK_DIR}/consumer-pc)

# find_package
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer -B ${WORK_DIR}/consumer-build
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer-build)
run(${WORK_DIR}/consumer-build/consumer)

# cmake -DINPUT=file -DOUTPUT=file -P ConvertToUtf16.cmake
# Writes a UTF-8 text file as UTF-16LE. The input's byte-order mark becomes the output's, which
# the Windows profile functions need to read the file whatever the system code page.
find_program(ICONV iconv REQUIRED)
file(READ ${INPUT} head LIMIT 3 HEX)
if(NOT head STREQUAL "efbbbf")
  message(FATAL_ERROR "${INPUT} does not begin with a UTF-8 byte-order mark")
endif()
execute_process(COMMAND ${ICONV} -f UTF-8 -t UTF-16LE ${INPUT}
  OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "iconv could not convert ${INPUT}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})

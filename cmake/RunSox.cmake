cmake_minimum_required(VERSION 3.25)
# Builds a sound from its recipe: the arguments of sox in a text file (lines starting with
# "#" are comments), with {output} standing for the file made.
#   cmake -DRECIPE=<file> -DOUTPUT=<.wav> -P RunSox.cmake
file(STRINGS "${RECIPE}" lines REGEX "^[^#]")
string(JOIN " " arguments ${lines})
string(REPLACE "{output}" "${OUTPUT}" arguments "${arguments}")
separate_arguments(arguments UNIX_COMMAND "${arguments}")
execute_process(COMMAND sox ${arguments} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sox failed (${result}) on ${RECIPE}")
endif()

# Runs lupdate over the sources into a copy of TS_FILE and fails when an entry of the result has
# no finished translation, or when the committed file differs from the result (stale).
#   cmake -DLUPDATE=... -DLUPDATE_OPTIONS="..." -DSOURCE_LIST=... -DINCLUDE_DIR=... -DTS_FILE=...
#         -DWORK_DIR=... -P CheckTranslations.cmake
cmake_minimum_required(VERSION 3.24)

get_filename_component(ts_name "${TS_FILE}" NAME)
set(copy "${WORK_DIR}/check-${ts_name}")
file(COPY_FILE "${TS_FILE}" "${copy}")
separate_arguments(options UNIX_COMMAND "${LUPDATE_OPTIONS}")
execute_process(
  COMMAND "${LUPDATE}" ${options} "@${SOURCE_LIST}" -I "${INCLUDE_DIR}" -ts "${copy}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${status}):\n${output}")
endif()

file(READ "${TS_FILE}" committed)
file(READ "${copy}" current)

# Walk the messages of lupdate's result, context by context.
set(untranslated "")
set(count 0)
set(rest "${current}")
while(TRUE)
  string(FIND "${rest}" "<context>" start)
  if(start EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "</context>" end)
  string(SUBSTRING "${rest}" 0 ${end} context)
  string(SUBSTRING "${rest}" ${end} -1 rest)
  string(REGEX MATCH "<name>([^<]*)</name>" _ "${context}")
  set(context_name "${CMAKE_MATCH_1}")
  while(TRUE)
    string(FIND "${context}" "<message" at)
    if(at EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${context}" ${at} -1 context)
    string(FIND "${context}" "</message>" stop)
    string(SUBSTRING "${context}" 0 ${stop} message)
    string(SUBSTRING "${context}" ${stop} -1 context)
    string(REGEX MATCH "<source>([^<]*)</source>" _ "${message}")
    set(source "${CMAKE_MATCH_1}")
    string(REGEX MATCH "<translation([^>]*)>([^<]*)</translation>" _ "${message}")
    set(attributes "${CMAKE_MATCH_1}")
    set(translation "${CMAKE_MATCH_2}")
    string(STRIP "${translation}" stripped)
    if(attributes MATCHES "type=" OR stripped STREQUAL "")
      math(EXPR count "${count} + 1")
      string(APPEND untranslated "  ${context_name}: \"${source}\"\n")
    endif()
  endwhile()
endwhile()

set(problems "")
if(count GREATER 0)
  string(APPEND problems
    "${count} text(s) without a finished English translation in ${ts_name}:\n${untranslated}")
endif()
if(NOT committed STREQUAL current)
  string(APPEND problems
    "${ts_name} is stale: the sources' translatable texts differ from it. Run "
    "`cmake --build --preset asan --target update_translations`, translate the entries it "
    "marks unfinished, and commit ${ts_name}.\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "${ts_name}: every text has its finished translation")

# Guards the files layer by what the program does: runs test programs under strace and fails
# when one touches a user's file other than through the layer (see TraceCheck.cpp for the rules).
# Each run's user files live under a folder of its own, its TMPDIR and working folder. Run by
# CTest as
#   cmake -DSTRACE=<strace> -DCHECKER=<trace_file_access_check> -DWORK_DIR=<scratch folder>
#         "-DRUNS=<program>@<gtest filter>@<QT_QPA_PLATFORM>@<programs started>|..."
#         -P TraceFileAccess.cmake
# where <programs started> names (by file name, "-" for none) the programs the tests start whose
# own file access is checked too.

cmake_minimum_required(VERSION 3.25)

set(traced open,openat,openat2,creat,rename,renameat,renameat2,link,linkat,truncate,access)
string(APPEND traced ,faccessat,faccessat2,execve,write,pwrite64,writev,pwritev,pwritev2)
string(APPEND traced ,ftruncate,fallocate,sendfile,copy_file_range)
file(REMOVE_RECURSE "${WORK_DIR}")

# First the check itself: each shell below that touches a file the way the files layer never
# does must fail it; cube files are judged by how they are opened, so a write in place of one
# (as an open for writing in the download cache would do) fails and a read-only open passes.
find_program(shell sh REQUIRED)
set(checks
    "fails@echo new > user-file"
    "fails@read line < user-file"
    "fails@echo new > cache/copy.cub"
    "fails@echo new >> cache/copy.cub"
    "fails@exec 3<> cache/copy.cub"
    "fails@echo new > cache/copy.cub-journal"
    "passes@read line < cache/copy.cub")
foreach(check IN LISTS checks)
    string(REGEX REPLACE "@.*" "" expected "${check}")
    string(REGEX REPLACE "^[a-z]+@" "" script "${check}")
    set(root "${WORK_DIR}/check")
    file(MAKE_DIRECTORY "${root}/cache")
    file(WRITE "${root}/user-file" "old\n")
    file(WRITE "${root}/cache/copy.cub" "old\n")
    execute_process(COMMAND ${STRACE} -f -qq -y -s 1 -e trace=${traced} -o ${root}.strace
                            ${shell} -c "${script}"
                    WORKING_DIRECTORY "${root}" RESULT_VARIABLE result)
    execute_process(COMMAND ${CHECKER} ${root} ${shell} ${root}.strace
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    # A failure must name what the shell touched, not merely find nothing to check.
    if(expected STREQUAL "fails" AND NOT out MATCHES " [1-9][0-9]* outside the files layer")
        message(FATAL_ERROR "the check passed a shell running '${script}':\n${out}${err}")
    elseif(expected STREQUAL "passes" AND NOT result EQUAL 0)
        message(FATAL_ERROR "the check failed a shell running '${script}':\n${out}${err}")
    endif()
    file(REMOVE_RECURSE "${root}")
endforeach()

set(failed 0)
set(index 0)
string(REPLACE "|" ";" RUNS "${RUNS}")
foreach(run IN LISTS RUNS)
    string(REPLACE "@" ";" parts "${run}")
    list(GET parts 0 program)
    list(GET parts 1 filter)
    list(GET parts 2 platform)
    list(GET parts 3 started)
    if(started STREQUAL "-")
        set(started "")
    endif()
    math(EXPR index "${index} + 1")
    set(root "${WORK_DIR}/run-${index}")
    set(log "${WORK_DIR}/run-${index}.strace")
    file(MAKE_DIRECTORY "${root}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${root} QT_QPA_PLATFORM=${platform}
                ${STRACE} -f -qq -y -s 1 --seccomp-bpf -e trace=${traced} -o ${log}
                ${program} --gtest_filter=${filter} --gtest_brief=1
        WORKING_DIRECTORY "${root}"
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message("${program} --gtest_filter=${filter} failed under strace (${result}):\n"
                "${out}${err}")
        math(EXPR failed "${failed} + 1")
    endif()
    # A failed run is checked too: what it touched is named beside its failure.
    execute_process(COMMAND ${CHECKER} ${root} ${program} ${log} ${started}
                    RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message("${program} --gtest_filter=${filter}: ${out}${err}")
    if(NOT checked EQUAL 0 AND result EQUAL 0)
        math(EXPR failed "${failed} + 1")
    endif()
endforeach()
if(failed GREATER 0)
    message(FATAL_ERROR "${failed} traced run(s) touched a user's file outside the files layer")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")

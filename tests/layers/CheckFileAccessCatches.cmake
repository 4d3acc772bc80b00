# Proves the scan of CheckFileAccess.cmake: ways of opening a file by its path are planted in a
# copy of the tree, and the scan must fail and name each of them by its line. Run by CTest as
#   cmake -DSOURCE_DIR=<top of the tree> -DWORK_DIR=<scratch folder> -P CheckFileAccessCatches.cmake

cmake_minimum_required(VERSION 3.25)

set(copy "${WORK_DIR}/tree")
file(REMOVE_RECURSE "${copy}")
foreach(part platform Control PelmoraApp uninstaller)
    file(COPY "${SOURCE_DIR}/${part}" DESTINATION "${copy}" FILES_MATCHING PATTERN "*.h"
         PATTERN "*.cpp")
endforeach()

# Each entry is one planted statement; "\n" splits one over two lines (its flags on the next).
set(planted
    "    image.save(path)\;"
    "    image.save(fileName, \"PNG\")\;"
    "    auto file = std::make_unique<QFile>(path)\;"
    "    QImage img(name)\;"
    "    const QPixmap picture = QPixmap(name)\;"
    "    picture.load(name)\;"
    "    QSettings settings(path, QSettings::IniFormat)\;"
    "    QFile::copy(from, to)\;"
    "    QTextDocumentWriter writer(fileName)\;"
    "    QLockFile lock(lockPath)\;"
    "    const int made = creat(name, 0644)\;"
    "    const int temporary = mkstemp(buffer.data())\;"
    "    std::FILE *out = freopen(name, \"w\", stdout)\;"
    "    const int fd = ::open(native.constData(),\n                          O_WRONLY | O_CREAT | O_TRUNC, 0644)\;")

# Planted in a source file and in a header, after their last line.
set(targets "Control/core/PelmoraC02.cpp" "platform/chart/Picture.h")
set(expected "")
foreach(target ${targets})
    file(STRINGS "${copy}/${target}" existing)
    list(LENGTH existing line)
    set(text "")
    foreach(statement IN LISTS planted)
        math(EXPR line "${line} + 1")
        list(APPEND expected "${target}:${line}:")
        string(REPLACE "\\n" "\n" statement "${statement}")
        string(APPEND text "${statement}\n")
        string(FIND "${statement}" "\n" split)
        if(split GREATER_EQUAL 0)
            math(EXPR line "${line} + 1")
        endif()
    endforeach()
    file(APPEND "${copy}/${target}" "${text}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${copy}
                        -P ${CMAKE_CURRENT_LIST_DIR}/CheckFileAccess.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")
if(result EQUAL 0)
    message(FATAL_ERROR "the scan passed a tree with planted file access:\n${said}")
endif()
set(missed 0)
foreach(place ${expected})
    string(FIND "${said}" "${place}" at)
    if(at LESS 0)
        message("not found by the scan: ${place}")
        math(EXPR missed "${missed} + 1")
    endif()
endforeach()
list(LENGTH expected planted_count)
if(NOT said MATCHES "${planted_count} place\\(s\\) open a file by path")
    message("the scan reported other places than the ${planted_count} planted:\n${said}")
    math(EXPR missed "${missed} + 1")
endif()
file(REMOVE_RECURSE "${copy}")
if(missed GREATER 0)
    message(FATAL_ERROR "${missed} planted way(s) of opening a file went unreported")
endif()
message("the scan named all ${planted_count} planted ways of opening a file")

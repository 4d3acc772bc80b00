# Fails when code outside the files layer (platform/runtime/Files.cpp) opens a file by its path:
# every read and write of the program goes through that layer, which refuses pipes and devices,
# bounds reads and never leaves a half-written file. Run by CTest as
#   cmake -DSOURCE_DIR=<top of the tree> -P CheckFileAccess.cmake
# Tests, tools and benchmarks are not scanned: they make and inspect their own fixtures and
# files, and no user file reaches them.

cmake_minimum_required(VERSION 3.25)

# The files layer itself, and the named exceptions with the reason each keeps its own access.
set(exceptions
    # the files layer
    "platform/runtime/Files.cpp"
    # the cube files' maker (schema and SQL sources, the SQLite file it builds); the cube reader
    # (CubeLoader, SharedCubeFile) leaves its files to SQLite, which no pattern here names
    "platform/olap/local/CubeBuilder.cpp"
    # the uninstaller's own walk, which opens every folder and file without following a link
    "uninstaller/FileSystem.cpp"
    # the uninstaller's instance lock: a lock file opened without following a link, no content
    "uninstaller/InstanceLock.cpp")

# Ways of opening a file by path. A folder opened for a walk (O_DIRECTORY) is no file.
set(patterns
    "QFile[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*[({;]"
    "QFile[ \t]*[({]"
    "QSaveFile"
    "QTemporaryFile"
    "std::(i|o)?fstream"
    "fopen[ \t]*\\("
    "(::|[ \t(!=])open(at)?[ \t]*\\([^;]*O_(RDONLY|WRONLY|RDWR|CREAT)"
    "QImage(Reader|Writer)[ \t]+[A-Za-z_]+[ \t]*\\([ \t]*[a-zA-Z_]*([Ff]ile|[Pp]ath)"
    "Q(Image|Pixmap)[ \t]+[A-Za-z_]+[ \t]*\\([ \t]*[a-zA-Z_]*([Ff]ile|[Pp]ath)"
    "QPdfWriter[ \t]+[A-Za-z_]+[ \t]*\\([ \t]*[a-zA-Z_]*([Ff]ile|[Pp]ath)"
    "setOutputFileName")

if(NOT IS_DIRECTORY "${SOURCE_DIR}/platform")
    message(FATAL_ERROR "SOURCE_DIR must name the top of the tree (got '${SOURCE_DIR}')")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp"
     "${SOURCE_DIR}/Control/*.h" "${SOURCE_DIR}/Control/*.cpp"
     "${SOURCE_DIR}/PelmoraApp/*.h" "${SOURCE_DIR}/PelmoraApp/*.cpp"
     "${SOURCE_DIR}/uninstaller/*.h" "${SOURCE_DIR}/uninstaller/*.cpp")
set(violations 0)
foreach(file ${sources})
    if(file IN_LIST exceptions)
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^[ \t]*//" OR line MATCHES "O_DIRECTORY")
            continue()
        endif()
        foreach(pattern ${patterns})
            if(line MATCHES "${pattern}")
                string(STRIP "${line}" shown)
                message("${file}:${number}: opens a file by its path outside the files layer "
                        "(platform/runtime/Files.h): ${shown}")
                math(EXPR violations "${violations} + 1")
                break()
            endif()
        endforeach()
    endforeach()
endforeach()

list(LENGTH sources checked)
if(violations GREATER 0)
    message(FATAL_ERROR "${violations} place(s) open a file by path outside the files layer")
endif()
message("${checked} files open files only through the files layer")

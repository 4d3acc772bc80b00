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

# A name, path or file given by an expression or a literal text: the first argument of a call
# that would open a file by its name.
set(named "[ \t]*([A-Za-z_0-9.>()-]*([Nn]ame|[Ff]ile|[Pp]ath)|\"|u\"|QString(Literal)?[ \t]*\\(|QLatin1String)")

# Ways of opening a file by path. A folder opened for a walk (O_DIRECTORY) is no file.
set(patterns
    "QFile[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*[({;]"
    "QFile[ \t]*[({]"
    "<[ \t]*Q(Save|Temporary)?File[ \t]*>"
    "new[ \t]+QFile"
    "QFile::(copy|resize)"
    "QSaveFile"
    "QTemporaryFile"
    "QSettings"
    "QTextDocumentWriter"
    "QLockFile"
    "std::(i|o)?fstream"
    "(^|[^A-Za-z_0-9])(f|fre)open(64)?[ \t]*\\("
    "(^|[^A-Za-z_0-9])creat(64)?[ \t]*\\("
    "(^|[^A-Za-z_0-9])(mk(o)?s?temps?|tmpfile|tmpnam|tempnam)(64)?[ \t]*\\("
    "(::|[ \t(!=,]|^)open(at2?)?(64)?[ \t]*\\([^;]*O_(RDONLY|WRONLY|RDWR|CREAT|TRUNC|APPEND)"
    "QImage(Reader|Writer)[ \t]+[A-Za-z_]+[ \t]*\\(${named}"
    "Q(Image|Pixmap|Picture|Movie|Icon)([ \t]+[A-Za-z_]+)?[ \t]*\\(${named}"
    "(\\.|->)(save|load)[ \t]*\\(${named}"
    "QPdfWriter[ \t]+[A-Za-z_]+[ \t]*\\(${named}"
    "setOutputFileName")

# A call of open() whose flags stand on the lines after it is read with them, up to its ";".
set(openStart "(::|[ \t(!=,]|^)open(at2?)?(64)?[ \t]*\\(")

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
    list(LENGTH lines count)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^[ \t]*//" OR line MATCHES "^[ \t]*#[ \t]*include")
            continue()
        endif()
        set(statement "${line}")
        if(line MATCHES "${openStart}" AND NOT line MATCHES ";")
            set(next ${number})
            foreach(step RANGE 1 6)
                if(next GREATER_EQUAL count OR statement MATCHES ";")
                    break()
                endif()
                list(GET lines ${next} following)
                string(APPEND statement " ${following}")
                math(EXPR next "${next} + 1")
            endforeach()
        endif()
        if(statement MATCHES "O_DIRECTORY")
            continue()
        endif()
        foreach(pattern ${patterns})
            if(statement MATCHES "${pattern}")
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

# Include check of the layer order: a file of a layer folder (or of its tests in
# tests/<layer>/) may include "<folder>/..." only from its own layer or one below it, unless
# the include is listed as an exception.
#
#   include(cmake/check_layers.cmake)
#   vy_check_layers(<source dir> "<layers, bottom first>" "<exceptions>" <result var>)
# sets <result var> to the violations found (empty when none). An exception is
# "<layer>><included path>", e.g. "xml>foundation/result_codes.h".
#
# Run as a script (ctest, or by hand), it fails with the list of violations:
#   cmake -DVY_SOURCE_DIR=<dir> -DVY_LAYERS="platform|xml|..." -DVY_LAYER_EXCEPTIONS="a>b|..." \
#         -P cmake/check_layers.cmake

# The layer of a path relative to the source dir ("ui/controls/x.h" -> "ui/controls"), or
# empty. Layers are matched longest first, so "ui/controls" wins over a layer "ui".
function(_vy_layer_of path layers out)
    set(found "")
    set(found_length 0)
    foreach(layer IN LISTS layers)
        string(LENGTH "${layer}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        if(head STREQUAL "${layer}/" AND length GREATER found_length)
            set(found "${layer}")
            set(found_length ${length})
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(vy_check_layers source_dir layers exceptions result_var)
    set(files "")
    foreach(layer IN LISTS layers)
        foreach(root IN ITEMS "${source_dir}/${layer}" "${source_dir}/tests/${layer}")
            if(IS_DIRECTORY "${root}")
                file(GLOB_RECURSE found "${root}/*.h" "${root}/*.hpp" "${root}/*.cpp" "${root}/*.inl"
                     "${root}/*.rc")
                list(APPEND files ${found})
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES files)
    list(SORT files)

    set(violations "")
    foreach(file IN LISTS files)
        file(RELATIVE_PATH relative "${source_dir}" "${file}")
        set(owner_path "${relative}")
        if(owner_path MATCHES "^tests/")
            string(SUBSTRING "${owner_path}" 6 -1 owner_path)
        endif()
        _vy_layer_of("${owner_path}" "${layers}" owner)
        if(owner STREQUAL "")
            continue()
        endif()
        list(FIND layers "${owner}" owner_rank)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
            _vy_layer_of("${included}" "${layers}" target)
            if(target STREQUAL "")
                continue()
            endif()
            list(FIND layers "${target}" target_rank)
            list(FIND exceptions "${owner}>${included}" exception)
            if(target_rank GREATER owner_rank AND exception EQUAL -1)
                list(APPEND violations "${relative}: includes \"${included}\" (layer ${target}) from layer ${owner}")
            endif()
        endforeach()
    endforeach()
    set(${result_var} "${violations}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    string(REPLACE "|" ";" layers "${VY_LAYERS}")
    string(REPLACE "|" ";" exceptions "${VY_LAYER_EXCEPTIONS}")
    vy_check_layers("${VY_SOURCE_DIR}" "${layers}" "${exceptions}" violations)
    if(violations)
        list(JOIN violations "\n  " text)
        message(FATAL_ERROR "A lower layer includes a higher one:\n  ${text}")
    endif()
    list(LENGTH layers count)
    message(STATUS "Layer order holds (${count} layers)")
endif()

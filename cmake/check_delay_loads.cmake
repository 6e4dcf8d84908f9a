# Fails when a DLL meant to load at its first call is in the exe's import
# table after all (a function missing from its cmake/delay_load/*.def).
#   cmake -DEXE=... -DOBJDUMP=... -DDELAY_LOADED=a;b -P check_delay_loads.cmake
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "could not read the import table of ${EXE}")
endif()
string(TOLOWER "${headers}" headers)
# The normal import tables only: from their heading to the next section.
string(FIND "${headers}" "the import tables" imports_at)
if(imports_at EQUAL -1)
    message(FATAL_ERROR "no import tables in ${EXE}")
endif()
string(SUBSTRING "${headers}" ${imports_at} -1 headers)
string(FIND "${headers}" "the function table" end_at)
if(end_at GREATER -1)
    string(SUBSTRING "${headers}" 0 ${end_at} headers)
endif()
foreach(dll ${DELAY_LOADED})
    string(FIND "${headers}" "dll name: ${dll}.dll" found)
    if(found GREATER -1)
        message(FATAL_ERROR "${dll}.dll is imported at start-up: add the function the launcher now calls "
                            "to cmake/delay_load/${dll}.def")
    endif()
endforeach()

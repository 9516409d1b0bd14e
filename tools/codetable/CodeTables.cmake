# The code tables laid beside the program: each ".Dat" file of build/bin is
# built from its source in data/codetables.
set(ZVR_CODETABLE_SOURCES ${PROJECT_SOURCE_DIR}/data/codetables)

# zvr_code_table(<target file> <layout> <source> [SORT field])
function(zvr_code_table target layout source)
    cmake_parse_arguments(ARG "" "SORT" "" ${ARGN})
    set(sort)
    if(ARG_SORT)
        set(sort --sort ${ARG_SORT})
    endif()
    set(output ${ZVR_BIN_DIR}/${target})
    add_custom_command(OUTPUT ${output}
        COMMAND MakeCodeTable ${layout} ${ZVR_CODETABLE_SOURCES}/${source} ${output} ${sort}
        DEPENDS MakeCodeTable ${ZVR_CODETABLE_SOURCES}/${source}
        COMMENT "Code table ${target}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY ZVR_CODE_TABLES ${output})
endfunction()

foreach(table Addr0 Addr1 Addr2 DepntTtl Incom0 Incom1 IncomTns IncomSecu0 IncomSecu1 IncomSecu2 Deduct
        BankKind IncomDownld ATM CmpIDN BasicIncom0 BasicIncom1 BasicIncom2 TaxUnit)
    zvr_code_table(${table}.Dat ${table}.Dat ${table}.txt)
endforeach()
foreach(bankType B C F P)
    zvr_code_table(Bank${bankType}.Dat Bank.Dat Bank${bankType}.txt)
endforeach()
zvr_code_table(BankBSort.Dat Bank.Dat BankB.txt SORT NAME)

get_property(codeTables GLOBAL PROPERTY ZVR_CODE_TABLES)
add_custom_target(codetables ALL DEPENDS ${codeTables})

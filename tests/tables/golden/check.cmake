# Runs table-gen over the golden schema and compares every output with the committed copy.
# The committed copies end in .golden so that no test build globs them in.
execute_process(COMMAND ${GEN} --schema ${SRC}/schema --load-order ${SRC}/schema/load_order.txt --out ${OUT}
                        --fixtures ${OUT}/fixtures RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "table-gen failed: ${rc}")
endif()
foreach(f tables/gen/sample.h catalog_sample.cpp table_registry.cpp fixtures/Push.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${SRC}/expected/${f}.golden RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${f} differs from the golden copy")
  endif()
endforeach()
# A load-list name without a schema is refused.
file(WRITE ${OUT}/bad/load_order.txt "[delay]\nMissing\n")
execute_process(COMMAND ${GEN} --schema ${SRC}/schema --load-order ${OUT}/bad/load_order.txt --out ${OUT}/bad
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "delay table Missing has no schema")
  message(FATAL_ERROR "a missing schema was not refused: ${err}")
endif()
execute_process(COMMAND ${GEN} --bogus RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "an unknown option gave ${rc}")
endif()

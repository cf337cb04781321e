# Runs one fuzz target briefly: cmake -DFUZZER=... -DCORPUS=... -DSCRATCH=... -DRUNS=... -P SmokeRun.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/new)
execute_process(
  COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_len=4096 -print_final_stats=1
          -artifact_prefix=${SCRATCH}/ ${SCRATCH}/new ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${SCRATCH}")
endif()

# One LibreOffice conversion, run by the build: cmake -DSOFFICE= -DPROFILE= -DFORMAT= -DINPUT= -DOUTDIR= -P convert.cmake
# A busy machine now and then lets a conversion end without output: it is tried again on a fresh profile
# before the build stops, naming the file that could not be made.
get_filename_component(stem ${INPUT} NAME_WE)
set(output ${OUTDIR}/${stem}.${FORMAT})
set(tries 3)
foreach(attempt RANGE 1 ${tries})
  set(profile ${PROFILE})
  if(attempt GREATER 1)
    set(profile ${PROFILE}-retry${attempt})
    file(REMOVE_RECURSE ${profile})
    message(STATUS "${stem}.${FORMAT} was not made; trying again (${attempt}/${tries}) with a fresh profile")
  endif()
  file(REMOVE ${output})
  execute_process(
    COMMAND ${SOFFICE} --headless --norestore --nolockcheck -env:UserInstallation=file://${profile}
            --convert-to ${FORMAT} --outdir ${OUTDIR} ${INPUT}
    RESULT_VARIABLE result
    TIMEOUT 600)
  if(EXISTS ${output})
    file(SIZE ${output} size)
    if(size GREATER 0)
      return()
    endif()
  endif()
endforeach()
message(FATAL_ERROR "LibreOffice could not make ${output} from ${INPUT} (${tries} tries, last result: ${result})")

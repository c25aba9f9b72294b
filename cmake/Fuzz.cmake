# The fuzz build (`make fuzz`): clang with libFuzzer and AddressSanitizer.
# Every library is built with libFuzzer's coverage instrumentation; the fuzz
# targets in fuzz/ add libFuzzer's main.
if(TALLOWIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TALLOWIN_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

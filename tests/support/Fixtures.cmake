# Database servers and ODBC set-up for the dac and db test programs.
#
# Throwaway PostgreSQL and MariaDB servers are started before the first test
# that needs them and stopped after the last (also when tests fail); the
# tests find them through pg.env in TALLOWIN_PG_STATE_DIR and mysql.env in
# TALLOWIN_MYSQL_STATE_DIR. ODBC uses a test-local
# odbcinst.ini (ODBCSYSINI = TALLOWIN_ODBC_SYSINI) with Debian's drivers.

# A server fixture named tallowin_db_NAME: db_fixture_NAME_start and _stop
# run SCRIPT start|stop STATE_DIR. A start that exits 77 skips the fixture:
# the tests still run, and those of that server skip themselves.
function(tallowin_db_server name script state_dir)
  add_test(NAME db_fixture_${name}_start COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script} start ${state_dir})
  add_test(NAME db_fixture_${name}_stop COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script} stop ${state_dir})
  set_tests_properties(db_fixture_${name}_start PROPERTIES FIXTURES_SETUP tallowin_db_${name} TIMEOUT 300
    SKIP_RETURN_CODE 77)
  set_tests_properties(db_fixture_${name}_stop PROPERTIES FIXTURES_CLEANUP tallowin_db_${name} TIMEOUT 60)
endfunction()

set(TALLOWIN_PG_STATE_DIR ${CMAKE_BINARY_DIR}/pg-fixture)
set(TALLOWIN_MYSQL_STATE_DIR ${CMAKE_BINARY_DIR}/mysql-fixture)
tallowin_db_server(pg pg-server ${TALLOWIN_PG_STATE_DIR})
tallowin_db_server(mariadb mariadb-server ${TALLOWIN_MYSQL_STATE_DIR})

# The fixtures the database tests need (a list).
set(TALLOWIN_DB_FIXTURES tallowin_db_pg tallowin_db_mariadb)

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TALLOWIN_ODBC_DRIVER_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc)
else()
  set(TALLOWIN_ODBC_DRIVER_DIR /usr/lib/odbc)
endif()
set(TALLOWIN_ODBC_SYSINI ${CMAKE_BINARY_DIR}/odbc-sysini)
configure_file(${CMAKE_CURRENT_LIST_DIR}/odbc/odbcinst.ini.in ${TALLOWIN_ODBC_SYSINI}/odbcinst.ini @ONLY)
file(WRITE ${TALLOWIN_ODBC_SYSINI}/odbc.ini "")

add_compile_definitions(
  TALLOWIN_PG_STATE_DIR="${TALLOWIN_PG_STATE_DIR}"
  TALLOWIN_MYSQL_STATE_DIR="${TALLOWIN_MYSQL_STATE_DIR}"
  TALLOWIN_ODBC_SYSINI="${TALLOWIN_ODBC_SYSINI}")

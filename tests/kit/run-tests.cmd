@echo off
rem Runs Halvetor's tests on this machine and writes results.txt beside this
rem file. Double-click it: it needs no administrator rights, and what the
rem tests change under HKEY_CURRENT_USER is put back afterwards.
rem HALVETOR_KIT_BUILDS=x64 or x86 picks a build, HALVETOR_KIT_FILTER is a
rem GoogleTest filter for every test program, HALVETOR_KIT_NO_SPEED=1 leaves
rem out the speed figures, HALVETOR_KIT_NO_PAUSE=1 closes the window at the end.
setlocal
set "runner=%~dp0win\bin\kit_runner.exe"
if /i "%PROCESSOR_ARCHITECTURE%"=="AMD64" set "runner=%~dp0x64\win\bin\kit_runner.exe"
if /i "%PROCESSOR_ARCHITEW6432%"=="AMD64" set "runner=%~dp0x64\win\bin\kit_runner.exe"
set status=2
if exist "%runner%" goto run
echo The kit's programs are missing beside run-tests.cmd. Unpack the whole zip
echo into a folder first, then run run-tests.cmd there.
goto end
:run
"%runner%"
set status=%errorlevel%
rem The runner itself ends with 0, 1 or 2: anything else is mostly Windows
rem refusing to start it.
if %status% GTR 2 goto blocked
if %status% LSS 0 goto blocked
goto end
:blocked
echo.
echo The tests did not run (exit code %status%). Where Windows refused to start
echo the kit's programs, which are not signed:
echo - Smart App Control (Windows 11) blocks every unsigned program and allows
echo   no exception. Turn it off in Windows Security, App ^& browser control,
echo   Smart App Control settings, or run the tests on another PC.
echo - Controlled folder access keeps unknown programs out of Documents,
echo   Desktop, Pictures, Videos and Music. Unpack the kit into a folder directly
echo   under your user profile, such as %USERPROFILE%\HalvetorTests, and run
echo   run-tests.cmd there.
:end
if not defined HALVETOR_KIT_NO_PAUSE pause
exit /b %status%

@echo off
rem Starts the stand-in back-end with the sample hotel in a window of its own (close it when done)
rem and the workstation, pointed at the stand-in unless a server address was saved already.
cd /d "%~dp0"
start "tarvelo-standin" /min tarvelo-standin.exe --port 8000
if not exist server_config.txt echo http://127.0.0.1:8000/api>server_config.txt
start "" tarvelo.exe

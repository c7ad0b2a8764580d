# Writes the engine options at their default values into SETTINGS_FILE, only when the run
# folder has none: a settings.ini that is there is the user's and is never overwritten.
if(EXISTS "${SETTINGS_FILE}")
    return()
endif()
file(WRITE "${SETTINGS_FILE}"
"hashsize=300000
contempt=0.75
useNullMove=true
useBook=true
postThinking=true
bookFile=book107
useFutility=true
useExtFutility=true
useLMR=true
usePVS=true
resign=false
resignVal=9.0
valuesAbsolute=false
")

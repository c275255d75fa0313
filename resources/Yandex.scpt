# The address of the page in the active window of yandex_browser, asked of the kept
# accessibility reader. Run by the program at every page check (see ARCHITECTURE.md).
reader atspi
application yandex_browser
return address

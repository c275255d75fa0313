#!/bin/sh
# Prints the address of the page in the active window of Safari, read over the
# accessibility bus by the helper program.
exec "${ORVELIN_HELPERS:?}/orvelin_atspi_url" Safari

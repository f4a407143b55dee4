// The headless IDE.

# The game the framework's Ruby tests run in: `--test <file>` loads a test
# file from this folder and runs its test_ methods.
def tick args
end

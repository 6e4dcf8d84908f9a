"""Runs every end-to-end test (or the ids given after the label) and closes with one line of counts, naming
each skip with its reason:  === end to end under <label>: N passed, M failed
"""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    label = sys.argv[1] if len(sys.argv) > 1 else "Wine"
    names = sys.argv[2:]  # test ids such as test_pages.PageShots; none: all
    sys.path.insert(0, HERE)
    if names:
        suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    else:
        suite = unittest.defaultTestLoader.discover(HERE, top_level_dir=HERE)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    # A test fails once however many of its subtests failed.
    failed = len({getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors} |
                 {test.id() for test in result.unexpectedSuccesses})
    skipped = len(result.skipped)
    passed = result.testsRun - failed - skipped - len(result.expectedFailures)
    for test, reason in result.skipped:
        print("skipped: %s: %s" % (test.id(), reason))
    print("=== end to end under %s: %d passed, %d failed" % (label, passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

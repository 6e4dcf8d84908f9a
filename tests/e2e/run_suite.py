"""Runs every end-to-end test (or the ids given after the label) and closes with one line of counts, naming
each skip with its reason:  === end to end under <label>: N passed, M failed
"""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def tests_of(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from tests_of(item)
        else:
            yield item


def skip_known(suite, skips_file):
    """Skips the tests a file names ("<test id or class id><TAB><reason>" a
    line): those that cannot hold under this Windows, each with its reason."""
    if not skips_file:
        return
    with open(skips_file, encoding="utf-8") as f:
        reasons = dict(line.rstrip("\n").split("\t", 1) for line in f if "\t" in line and not line.startswith("#"))
    for test in tests_of(suite):
        for name, reason in reasons.items():
            if test.id() == name or test.id().startswith(name + "."):
                method = getattr(test, test._testMethodName)
                setattr(test, test._testMethodName, unittest.skip(reason)(method))


def main():
    label = sys.argv[1] if len(sys.argv) > 1 else "Wine"
    names = sys.argv[2:]  # test ids such as test_pages.PageShots; none: all
    sys.path.insert(0, HERE)
    from prefix_reset import reset_prefix
    reset_prefix()
    if names:
        suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    else:
        suite = unittest.defaultTestLoader.discover(HERE, top_level_dir=HERE)
    skip_known(suite, os.environ.get("ZB_E2E_SKIPS"))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    # A test fails once however many of its subtests failed.
    failed = len({getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors} |
                 {test.id() for test in result.unexpectedSuccesses})
    skipped = len(result.skipped)
    passed = result.testsRun - failed - skipped - len(result.expectedFailures)
    for test, reason in result.skipped:
        print("skipped: %s: %s" % (test.id(), reason))
    print("=== end to end under %s: %d passed, %d failed" % (label, passed, failed))
    # For the DXVK pass, which must then find DXVK's log of the launcher.
    if os.environ.get("ZB_E2E_LAUNCHES_FILE"):
        import harness
        with open(os.environ["ZB_E2E_LAUNCHES_FILE"], "w") as f:
            f.write("%d\n" % harness.LauncherProcess.started)
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

# Top-level names the host and games rely on; runs after every framework file.
TopLevelView = Velk::Runtime
VELK_VERSION = "2.10"
$top_level = self

"""Modules that each write one family of the sample data tree's files."""

"""Deterministic generator of the test PKI and the simulated card images."""

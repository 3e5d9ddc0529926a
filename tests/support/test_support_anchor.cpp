// Keeps the support library non-empty before any helper lands.
namespace velora::test_support { int anchor = 0; }

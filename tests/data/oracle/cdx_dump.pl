#!/usr/bin/perl
# Independent reader for the compound index tests: lists the tags of a .cdx
# file, or the entries of one tag in index order, through XBase::Index.
#   cdx_dump.pl FILE                 -> one tag name per line
#   cdx_dump.pl FILE TAG raw         -> "hexkey<TAB>recno" per entry
#   cdx_dump.pl FILE TAG number      -> "value<TAB>recno" per entry
use strict;
use warnings;
use XBase::Index;

my ($file, $tag, $mode) = @ARGV;
die "usage: $0 file [tag raw|number]\n" unless defined $file;

if (!defined $tag) {
    my $index = XBase::Index->new($file, 'type' => 'C') or die XBase::Index->errstr;
    print "$_\n" for $index->tags;
    exit 0;
}

my $index = XBase::Index->new($file, 'tag' => $tag, 'type' => ($mode eq 'number' ? 'N' : 'C'))
    or die XBase::Index->errstr;
$index->prepare_select;
while (my ($key, $recno) = $index->fetch) {
    if ($mode eq 'number') {
        printf "%.17g\t%d\n", $key, $recno;
    } else {
        print unpack('H*', $key), "\t$recno\n";
    }
}
